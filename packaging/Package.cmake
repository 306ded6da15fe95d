# The Debian packages (cpack -G DEB, see scripts/package). Included by the
# top-level CMakeLists.txt after every target is known.
#
# As Qt's SQL drivers come (libqt6sql6-*), the program's package holds the
# program, its tool, the engine and its embedded SQLite engine, enough for
# the demo and any SQLite alias; each server engine's plugin is a package of
# its own (tblcreate-postgresql, tblcreate-mariadb, tblcreate-odbc) with its
# client library and Qt driver, which the program's package recommends: apt
# brings them by default, and a user who wants SQLite alone leaves them out.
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
# The libraries the binaries link come from dpkg-shlibdeps (the engine's own,
# in /usr/lib/<multiarch>/tblcreate, belongs to the program's package). The engine loads
# Qt's SQL drivers and the platform plugin at run time, which shlibdeps cannot
# see; Hangul needs a font that has it, and Qt's own texts their translations.
# Saving a table as Excel links libxlsxwriter, printing and saving as PDF Qt's
# print support, whose package holds its CUPS plugin (both through shlibdeps);
# the pages set their Latin text and blanks in DejaVu Sans.
set(CPACK_DEB_COMPONENT_INSTALL ON)
get_property(TBLCREATE_PLUGIN_PACKAGES GLOBAL PROPERTY DBENGINE_PLUGIN_PACKAGES)
list(REMOVE_DUPLICATES TBLCREATE_PLUGIN_PACKAGES)
list(REMOVE_ITEM TBLCREATE_PLUGIN_PACKAGES tblcreate)
set(CPACK_COMPONENTS_ALL tblcreate ${TBLCREATE_PLUGIN_PACKAGES})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${DBENGINE_LIBRARY_DIR})
set(CPACK_DEBIAN_TBLCREATE_PACKAGE_NAME tblcreate)
get_property(embedded_depends GLOBAL PROPERTY DBENGINE_PACKAGE_DEPENDS_tblcreate)
list(JOIN embedded_depends ", " embedded_depends)
set(CPACK_DEBIAN_TBLCREATE_PACKAGE_DEPENDS
  "${embedded_depends}, qt6-qpa-plugins, qt6-translations-l10n, fonts-nanum | fonts-noto-cjk, fonts-dejavu-core")
# The server engines; typing Hangul needs an input method.
list(JOIN TBLCREATE_PLUGIN_PACKAGES ", " plugin_recommends)
set(CPACK_DEBIAN_TBLCREATE_PACKAGE_RECOMMENDS "${plugin_recommends}, ibus-hangul | fcitx5-hangul")
# CPack puts the summary above each package's long description.
set(CPACK_DEBIAN_TBLCREATE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
# Each engine's package: its module, its client library (shlibdeps), Qt's
# driver for it, and the program of the same version, whose engine loads it.
# The package test (tests/package/check-deb) reads the engines' packages here.
set(engine_package_lines "")
foreach(package ${TBLCREATE_PLUGIN_PACKAGES})
  string(TOUPPER ${package} component)
  get_property(depends GLOBAL PROPERTY DBENGINE_PACKAGE_DEPENDS_${package})
  get_property(summary GLOBAL PROPERTY DBENGINE_PACKAGE_SUMMARY_${package})
  list(JOIN depends ", " depends)
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "tblcreate (= ${PROJECT_VERSION}), ${depends}")
  set(CPACK_DEBIAN_${component}_PACKAGE_SECTION database)
  string(APPEND engine_package_lines "${package} ${depends}\n")
  string(CONCAT CPACK_DEBIAN_${component}_DESCRIPTION
    "${summary}.\n"
    "This module lets the program's database engine and its tool dbengine\n"
    "reach this kind of database; the engine loads it the first time an\n"
    "alias names its driver.")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/engine-packages.txt "${engine_package_lines}")
# fcitx5 reaches Qt 6 programs through its Qt 6 front end.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-frontend-qt6")
include(CPack)
