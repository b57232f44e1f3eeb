-- Version 9: no table changes. The entries' procedures of this version (the files' totals
-- planned once per connection, writing each product row once and skipping updates that
-- changed nothing; the session user's lookup keeping its plan) reach a database of
-- version 8 through the objects every upgrade replays. The totals' statistics are
-- refreshed for the plans those procedures keep.

ANALYZE dbo.dossiers_totaux, dbo.dossiers_totaux_produits;
