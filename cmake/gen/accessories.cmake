# The accessory and module tables and the registered range initializers' clause lists, generated
# from data/accessories/ (the registered class names checked against data/classes.tsv).
file(GLOB QV_ACCESSORY_DATA CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/accessories/*.tsv)
qv_generate(kAccessoryTables accessories.py ${QV_ACCESSORY_DATA} ${CMAKE_SOURCE_DIR}/data/classes.tsv)
