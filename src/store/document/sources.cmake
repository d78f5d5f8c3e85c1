# The database document and its file: coding and layout, reading for opening and restoring, the lock, what the store knows of its file, the commands that put a file in place, the recent list.
list(APPEND qvl_store_sources
  document/document_coding.h document/document_coding.cpp document/document_layout.h document/json_duplicate_names.h
  document/json_duplicate_names.cpp document/text_decoding.h document/text_decoding.cpp document/document_reading.h
  document/document_reading.cpp document/document_lock.h document/document_lock.cpp document/document_file.h
  document/document_file.cpp document/document_file_commands.h document/document_files.h document/document_files.cpp
  document/document_opening.cpp document/recent_databases.h document/recent_databases.cpp
)
