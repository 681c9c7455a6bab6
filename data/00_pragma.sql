-- Written once into every fresh database.
PRAGMA user_version = 1;
