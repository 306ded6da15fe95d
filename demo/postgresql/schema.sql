-- Academic database, PostgreSQL form. Load demo/data.sql after it, e.g.
--   psql -v ON_ERROR_STOP=1 -1 -f demo/postgresql/schema.sql -f demo/data.sql haksa
--
-- The program's statements name the students table both unquoted (student,
-- folded to lower case) and delimited ("Student", case kept), the enrolment
-- table delimited ("Enrollment"), and all columns unquoted. So the table is
-- student with a view "Student" over it, the enrolment table is "Enrollment",
-- and every column name is lower case.

CREATE TABLE student (
    sno   float    NOT NULL PRIMARY KEY,  -- student number
    sname char(10) NOT NULL,              -- name
    dept  varchar(20),                    -- department
    year  integer,                        -- year of study, 1 to 4
    phone varchar(13)
);

CREATE VIEW "Student" AS SELECT * FROM student;

-- No foreign key to student: enrolments of students who withdrew stay on record.
CREATE TABLE "Enrollment" (
    sno        float       NOT NULL,
    course     varchar(20) NOT NULL,
    grade      float,                     -- grade points, 0.0 to 4.5
    midterm    float,                     -- mid-term exam score, 0 to 100
    final      float,                     -- final exam score, 0 to 100
    attendance float,                     -- attendance in percent
    PRIMARY KEY (sno, course)
);
