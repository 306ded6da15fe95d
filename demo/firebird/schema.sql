-- Academic database, Firebird form (Firebird 3 and later). Load
-- demo/firebird/data.sql after it, e.g. into a new file:
--   { echo "CREATE DATABASE '/path/haksa.fdb' DEFAULT CHARACTER SET UTF8;"
--     cat demo/firebird/schema.sql demo/firebird/data.sql; } | isql-fb -q -ch UTF8 -b
--
-- The program's statements name the students table both unquoted (student,
-- which Firebird reads as STUDENT) and delimited ("Student", case kept), the
-- enrolment table delimited ("Enrollment"), and all columns unquoted (read
-- upper case). So the table is STUDENT with a view "Student" over it, the
-- enrolment table is "Enrollment", and every column name is upper case.
-- Firebird's FLOAT has 4 bytes: the numbers are DOUBLE PRECISION, so that
-- 8-digit student numbers stay exact. Firebird 3 has no multi-row VALUES:
-- demo/firebird/data.sql is demo/data.sql with one INSERT a row.

CREATE TABLE student (
    SNo   DOUBLE PRECISION NOT NULL PRIMARY KEY, -- student number
    SName char(10)         NOT NULL,             -- name
    Dept  varchar(20),                           -- department
    "YEAR" integer,                              -- year of study, 1 to 4 (YEAR is a reserved word)
    Phone varchar(13)
);

CREATE VIEW "Student" AS SELECT * FROM student;

-- No foreign key to student: enrolments of students who withdrew stay on record.
CREATE TABLE "Enrollment" (
    SNo        DOUBLE PRECISION NOT NULL,
    Course     varchar(20)      NOT NULL,
    Grade      DOUBLE PRECISION,          -- grade points, 0.0 to 4.5
    MidTerm    DOUBLE PRECISION,          -- mid-term exam score, 0 to 100
    Final      DOUBLE PRECISION,          -- final exam score, 0 to 100
    Attendance DOUBLE PRECISION,          -- attendance in percent
    PRIMARY KEY (SNo, Course)
);
COMMIT;
