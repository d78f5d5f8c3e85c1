# The backups: the role, the automatic schedule, the backup files and their zip archives.
list(APPEND qvl_store_sources
  backups/database_store_backups.h backups/database_store_backups.cpp backups/auto_backup_schedule.h
  backups/auto_backup_schedule.cpp backups/backup_files.h backups/backup_files.cpp backups/zip_archive_reader.h
  backups/zip_archive_reader.cpp backups/zip_format.h backups/zip_writer.h backups/zip_writer.cpp
)
