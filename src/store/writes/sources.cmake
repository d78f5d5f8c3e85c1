# The background writes: when the autosave writes, what a write does, and the edits kept in no file yet.
list(APPEND qvl_store_sources
  writes/autosave_schedule.h writes/autosave_schedule.cpp writes/document_writes.h writes/document_writes.cpp
  writes/unsaved_work.h writes/unsaved_work.cpp writes/save_state.h
)
