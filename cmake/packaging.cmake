# The packages a user installs, made by `cmake --build BUILD --target package`:
# what they are called and say is common, their form is the system's
# (cmake/packaging_<backend>.cmake): a Debian package and a .tar.gz on Linux,
# a .zip of the programs and a README.TXT for Windows and for MS-DOS.
set(CPACK_PACKAGE_NAME surveyor-companion)
set(CPACK_PACKAGE_VENDOR "SURVEYOR companion programs")
set(CPACK_PACKAGE_CONTACT "SURVEYOR companion programs maintainers <maintainers@surveyor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text printouts for the SURVEYOR application")
# The day and time this version was released (doc/changelog): the date of a
# package's entry where it has one, and of its files where it fixes them.
set(PACKAGE_RELEASE_DATE 2026-12-23)
set(PACKAGE_RELEASE_TIME 13:40:00)

include(${CMAKE_CURRENT_LIST_DIR}/packaging_${PLATFORM_BACKEND}.cmake)

include(CPack)
