# The edit history: the undo and redo steps, their depth and the run of typing.
list(APPEND qvl_store_sources
  history/edit_history.h history/edit_history.cpp history/undo_entry.h history/typing_run.h history/typing_run.cpp
)
