-- Academic database, SQLite form. Load demo/data.sql after it
-- (scripts/make-demo-db does both in one transaction).
-- SQLite compares table names case-insensitively, so the program's
-- "Student" and student both name the table student.

CREATE TABLE student (
    SNo   float    NOT NULL PRIMARY KEY,  -- student number
    SName char(10) NOT NULL,              -- name
    Dept  varchar(20),                    -- department
    Year  integer,                        -- year of study, 1 to 4
    Phone varchar(13)
);

-- No foreign key to student: enrolments of students who withdrew stay on record.
CREATE TABLE "Enrollment" (
    SNo        float       NOT NULL,
    Course     varchar(20) NOT NULL,
    Grade      float,                     -- grade points, 0.0 to 4.5
    MidTerm    float,                     -- mid-term exam score, 0 to 100
    Final      float,                     -- final exam score, 0 to 100
    Attendance float,                     -- attendance in percent
    PRIMARY KEY (SNo, Course)
);
