qv_generate(kRegisteredClassNames classes.py ${CMAKE_SOURCE_DIR}/data/classes.tsv)
