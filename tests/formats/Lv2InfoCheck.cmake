# Runs lv2info on one plug-in, as a user checking an install would, and passes when its report matches
# EXPECT, does not match REJECT, and lilv said nothing on the error output, where its warnings about a
# bundle's metadata go.
#   cmake -DLV2INFO=... -DURI=... -DEXPECT=regex [-DREJECT=regex] -P Lv2InfoCheck.cmake
execute_process(COMMAND "${LV2INFO}" "${URI}"
    OUTPUT_VARIABLE report ERROR_VARIABLE warnings RESULT_VARIABLE status)

if(NOT status EQUAL 0)
    message(FATAL_ERROR "lv2info ${URI} failed (${status}):\n${warnings}")
endif()
if(NOT warnings STREQUAL "")
    message(FATAL_ERROR "lv2info ${URI} warned:\n${warnings}")
endif()
if(NOT report MATCHES "${EXPECT}")
    message(FATAL_ERROR "lv2info ${URI} does not report /${EXPECT}/:\n${report}")
endif()
if(DEFINED REJECT AND report MATCHES "${REJECT}")
    message(FATAL_ERROR "lv2info ${URI} reports /${REJECT}/:\n${report}")
endif()
