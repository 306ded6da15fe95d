# The Debian package (cpack -G DEB, see scripts/package). Included by the
# top-level CMakeLists.txt after every target is known.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tblcreate)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tblcreate developers <tblcreate@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "school academic database: create and drop grade tables")
# The long description; the summary above is its first line.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A small Qt desktop program with a Korean user interface. It shows the\n"
  "students table of the school's academic database and creates a new table\n"
  "holding every enrolment's marks joined to the student's name, or drops one.\n"
  "It reaches SQLite, PostgreSQL, MariaDB and ODBC databases through its own\n"
  "small engine, whose tool dbengine makes a demo database and checks a\n"
  "database before first use.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binaries link come from dpkg-shlibdeps. The engine loads
# Qt's SQL drivers and the platform plugin at run time, which shlibdeps cannot
# see; Hangul needs a font that has it, and Qt's own texts their translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, libqt6sql6-mysql, libqt6sql6-ibase, qt6-qpa-plugins, qt6-translations-l10n, fonts-nanum | fonts-noto-cjk")
# Typing Hangul needs an input method.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ibus-hangul | fcitx5-hangul")
# fcitx5 reaches Qt 6 programs through its Qt 6 front end.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-frontend-qt6")
include(CPack)
