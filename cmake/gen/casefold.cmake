# Fold tables of the folded ranges: one for the library, one for the framework's own comparison.
qv_generate(kCaseFoldRanges casefold.py ${CMAKE_SOURCE_DIR}/data/caseFolding.txt)

set(QV_LIBRARY_GENERATED_SOURCES ${QV_GENERATED_SOURCES})
qv_generate(kTravexCaseFoldRanges casefold.py ${CMAKE_SOURCE_DIR}/data/caseFolding.txt)
set(QV_GENERATED_SOURCES ${QV_LIBRARY_GENERATED_SOURCES})
target_sources(travex PRIVATE ${QV_GEN_DIR}/kTravexCaseFoldRanges.cpp ${QV_GEN_DIR}/kTravexCaseFoldRanges.h)
