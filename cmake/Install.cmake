# `cmake --install` lays Orvane out as Linux hosts and desktops look for it. The plug-in bundles go to
# <prefix>/lib/lv2 and <prefix>/lib/vst3 whatever the machine's multiarch library folder is: hosts
# search those two folders by name and never the multiarch one. Bundle files are data to the host
# that loads them, so they carry no executable bit.

set(orvane_artefacts "${CMAKE_BINARY_DIR}/Orvane_artefacts/$<CONFIG>")
set(orvane_data_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(orvane_packaging "${PROJECT_SOURCE_DIR}/packaging")
set(ORVANE_DOC_DIR "share/doc/orvane" CACHE STRING "Where the licence and README go, below the prefix")

install(DIRECTORY "${orvane_artefacts}/LV2/Orvane.lv2"
    DESTINATION lib/lv2
    FILE_PERMISSIONS ${orvane_data_permissions}
    COMPONENT plugins)
install(DIRECTORY "${orvane_artefacts}/VST3/Orvane.vst3"
    DESTINATION lib/vst3
    FILE_PERMISSIONS ${orvane_data_permissions}
    COMPONENT plugins)

# The standalone app is called by its lower-case name, as commands are.
install(PROGRAMS "$<TARGET_FILE:Orvane_Standalone>" DESTINATION bin RENAME orvane COMPONENT apps)
install(TARGETS orvane-render RUNTIME DESTINATION bin COMPONENT apps)

install(FILES "${orvane_packaging}/com.brimwold.orvane.desktop" DESTINATION share/applications COMPONENT apps)
install(FILES "${orvane_packaging}/com.brimwold.orvane.metainfo.xml" DESTINATION share/metainfo COMPONENT apps)
foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES "${orvane_packaging}/icons/orvane-${size}.png"
        DESTINATION "share/icons/hicolor/${size}x${size}/apps"
        RENAME com.brimwold.orvane.png
        COMPONENT apps)
endforeach()
# The same meter drawn as a vector, for desktops that scale icons freely.
install(FILES "${orvane_packaging}/icons/orvane.svg"
    DESTINATION share/icons/hicolor/scalable/apps RENAME com.brimwold.orvane.svg COMPONENT apps)
install(FILES "${orvane_packaging}/man/orvane.1" "${orvane_packaging}/man/orvane-render.1"
    DESTINATION share/man/man1 COMPONENT apps)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/README.md"
    DESTINATION "${ORVANE_DOC_DIR}" COMPONENT apps)
# The typefaces compiled into the card carry their licences with them.
install(FILES "${PROJECT_SOURCE_DIR}/cardui/fonts/Cabin-OFL.txt" "${PROJECT_SOURCE_DIR}/cardui/fonts/Quicksand-OFL.txt"
    DESTINATION "${ORVANE_DOC_DIR}/fonts" COMPONENT apps)
