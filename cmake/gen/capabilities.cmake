# The capability tables, generated from data/capabilities/ with the catalogue's boards and lists.
# The host program compiles its own copy with the clause runtime they call.
set(QV_CAPABILITY_DATA
    ${CMAKE_SOURCE_DIR}/data/capabilities/rows.tsv ${CMAKE_SOURCE_DIR}/data/capabilities/aiDevice.tsv
    ${CMAKE_SOURCE_DIR}/data/capabilities/aiTiming.tsv ${CMAKE_SOURCE_DIR}/data/capabilities/aiChannel.tsv
    ${CMAKE_SOURCE_DIR}/data/capabilities/aoDevice.tsv ${CMAKE_SOURCE_DIR}/data/capabilities/aoTiming.tsv
    ${CMAKE_SOURCE_DIR}/data/capabilities/aoChannel.tsv ${CMAKE_SOURCE_DIR}/data/capabilities/terminalKinds.tsv
    ${CMAKE_SOURCE_DIR}/data/catalogue/boards.tsv ${CMAKE_SOURCE_DIR}/data/catalogue/channels.ini)
qv_generate(kCapabilityTables capabilities.py ${QV_CAPABILITY_DATA})
set(QV_CAPABILITY_SOURCES ${QV_GEN_DIR}/kCapabilityTables.cpp
    ${CMAKE_SOURCE_DIR}/qvtnru/capabilities/findTerminalRangeInitializer.cpp
    ${CMAKE_SOURCE_DIR}/qvtnru/support/attributeClauses.cpp ${CMAKE_SOURCE_DIR}/qvtnru/module/kOpenUpperBounds.cpp)
