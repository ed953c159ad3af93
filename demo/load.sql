-- The demo installation, loaded by scripts/demo into an empty database as the superuser,
-- from the demo folder (psql -1 -v ON_ERROR_STOP=1 -f load.sql).
\set ON_ERROR_STOP 1
SET client_min_messages = warning;
\o /dev/null
\ir sql/00_roles.sql
\ir sql/01_base.sql
\ir sql/02_clause_check.sql
\ir sql/10_setup.sql
\ir sql/11_login.sql
\ir sql/12_counters.sql
\ir sql/15_tree_access.sql
\ir sql/20_business.sql
\ir sql/25_misc.sql
\ir sql/30_workflow.sql
\ir sql/40_list_maker.sql
\ir sql/41_lists.sql
\ir sql/42_procs.sql
\ir sql/43_workflow_procs.sql
\ir sql/50_metadata.sql
\ir sql/55_grid.sql
\ir sql/60_data.sql
\ir sql/62_workflow_data.sql
\ir sql/65_jobs.sql
\ir sql/70_access_and_lookups.sql
\ir sql/90_scripts.sql
\ir sql/91_list_frames.sql
\ir sql/92_card_frames.sql
\ir sql/93_access_frame.sql
\ir sql/94_screen_checks.sql
\ir sql/95_reading_rights.sql
\ir sql/96_working_day.sql
\ir sql/97_document_items.sql
\ir sql/98_catalogue.sql
\ir sql/99_database_rights.sql
RESET ROLE;
