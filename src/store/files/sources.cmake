# Files read and written safely: bounded reads, atomic writes and their stamps, owner-only folders, the names the store gives its files.
list(APPEND qvl_store_sources
  files/backup_file_io.h files/backup_file_io.cpp files/file_reading.cpp files/file_writing.cpp files/file_utils.h files/file_utils.cpp files/file_state.h
  files/file_bytes.h files/store_file_names.h files/store_file_names.cpp
)
