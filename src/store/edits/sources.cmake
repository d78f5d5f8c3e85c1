# The record edits the pages share and their bodies on a database.
list(APPEND qvl_store_sources
  edits/store_edits.h edits/store_edits.cpp edits/database_operations.h edits/database_operations.cpp
  edits/record_edits.h edits/record_edits.cpp edits/record_edit.h edits/training_edits.h
  edits/training_edits.cpp edits/facility_edits.h edits/facility_edits.cpp edits/attendance_engine.h
  edits/attendance_engine.cpp edits/import_recording.h edits/import_recording.cpp edits/merge_summary.h
)
