# What the card costs to draw: one timer tick of the meter, a whole card repaint (pointer movement),
# and one rebuild of the meter's static image, at one and two pixels per card unit.
find_package(benchmark REQUIRED)

add_executable(orvane_card_editor_bench "${CMAKE_CURRENT_LIST_DIR}/card_editor_bench.cpp")
target_link_libraries(orvane_card_editor_bench PRIVATE orvane_product benchmark::benchmark)
