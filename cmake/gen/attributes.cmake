# The setup layer's names and units of attribute IDs (framework/host/, which the host program's status
# lines and listings print), generated from data/attributes.tsv; not the library's.
set(QV_LIBRARY_GENERATED_SOURCES ${QV_GENERATED_SOURCES})
qv_generate(kAttributeNames attributes.py ${CMAKE_SOURCE_DIR}/data/attributes.tsv)
set(QV_GENERATED_SOURCES ${QV_LIBRARY_GENERATED_SOURCES})
set(QV_ATTRIBUTE_NAME_SOURCES ${QV_GEN_DIR}/kAttributeNames.cpp ${QV_GEN_DIR}/kAttributeNames.h)
