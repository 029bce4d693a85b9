# How long a rebuild of the meter's painted scene takes, per scene, at one and two pixels per unit.
find_package(benchmark REQUIRED)

add_executable(orvane_meter_scenes_bench "${CMAKE_CURRENT_LIST_DIR}/meter_scenes_bench.cpp")
target_link_libraries(orvane_meter_scenes_bench PRIVATE orvane_product benchmark::benchmark)
