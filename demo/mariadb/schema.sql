-- Academic database, MariaDB/MySQL form. Load demo/data.sql after it, in the
-- same session, e.g.
--   mariadb --default-character-set=utf8mb4 haksa < demo/mariadb/schema.sql  (then data.sql)
--   cat demo/mariadb/schema.sql demo/data.sql | mariadb --default-character-set=utf8mb4 haksa
--
-- The program's statements name the students table both unquoted (student)
-- and delimited ("Student"), the enrolment table delimited ("Enrollment").
-- MariaDB on Linux keeps the case of table names, so the table is student
-- with a view "Student" over it, and the enrolment table is "Enrollment".
-- Column names are case-insensitive here. The engine reads a double-quoted
-- name as a name (sql_mode ANSI_QUOTES) on every connection; this file does
-- the same for its own session, for data.sql that follows it.

SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ANSI_QUOTES');
SET NAMES utf8mb4;

CREATE TABLE student (
    SNo   double   NOT NULL PRIMARY KEY,  -- student number
    SName char(10) NOT NULL,              -- name
    Dept  varchar(20),                    -- department
    Year  integer,                        -- year of study, 1 to 4
    Phone varchar(13)
) CHARACTER SET utf8mb4;

CREATE VIEW "Student" AS SELECT * FROM student;

-- No foreign key to student: enrolments of students who withdrew stay on record.
CREATE TABLE "Enrollment" (
    SNo        double      NOT NULL,
    Course     varchar(20) NOT NULL,
    Grade      double,                    -- grade points, 0.0 to 4.5
    MidTerm    double,                    -- mid-term exam score, 0 to 100
    Final      double,                    -- final exam score, 0 to 100
    Attendance double,                    -- attendance in percent
    PRIMARY KEY (SNo, Course)
) CHARACTER SET utf8mb4;
