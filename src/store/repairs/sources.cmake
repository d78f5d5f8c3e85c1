# What runs on a database as it is opened: the repair passes, the schema upgrade, the load-time checks.
list(APPEND qvl_store_sources
  repairs/schema_repair.h repairs/schema_repair.cpp repairs/relay_tests.h repairs/relay_tests.cpp
  repairs/attendance_migration.h repairs/attendance_migration.cpp repairs/load_time_checks.h
  repairs/load_time_checks.cpp
)
