# The routing topographies, generated from data/topographies/: the library's compressed images and
# tables, and for the tests the data they are compared with.
set(QV_TOPOGRAPHY_DATA ${CMAKE_SOURCE_DIR}/data/topographies/noSYNK.txt ${CMAKE_SOURCE_DIR}/data/topographies/noSYNKWithOBR.txt
                       ${CMAKE_SOURCE_DIR}/data/topographies/pci.txt ${CMAKE_SOURCE_DIR}/data/topographies/pxi.txt)
qv_generate(kTopographyImages topographies.py ${QV_TOPOGRAPHY_DATA})

set(QV_LIBRARY_GENERATED_SOURCES ${QV_GENERATED_SOURCES})
qv_generate(kTopographyExpectations topographies.py ${QV_TOPOGRAPHY_DATA})
set(QV_GENERATED_SOURCES ${QV_LIBRARY_GENERATED_SOURCES})
add_library(qv_topography_expectations OBJECT ${QV_GEN_DIR}/kTopographyExpectations.cpp)
target_include_directories(qv_topography_expectations PRIVATE ${CMAKE_SOURCE_DIR} ${QV_GEN_DIR})
