# The board catalogue, generated from data/catalogue/. The host program compiles the same table.
set(QV_CATALOGUE_DATA ${CMAKE_SOURCE_DIR}/data/catalogue/boards.tsv ${CMAKE_SOURCE_DIR}/data/catalogue/records.ini
                      ${CMAKE_SOURCE_DIR}/data/catalogue/channels.ini)
qv_generate(kBoardDescriptorTable catalogue.py ${QV_CATALOGUE_DATA})
set(QV_CATALOGUE_SOURCES ${QV_GEN_DIR}/kBoardDescriptorTable.cpp)
