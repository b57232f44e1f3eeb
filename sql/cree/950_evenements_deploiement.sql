-- Last batch of a new database: deploys the change events on every table (the upgrade
-- runs the same function itself, without resetting anything).
SET client_min_messages = notice;
SELECT dbo.QUELTA_CREATE_EV(true);
SET client_min_messages = warning;
GO
