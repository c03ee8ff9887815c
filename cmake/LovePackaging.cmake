# Installing love-show on Linux, and its Debian package: the programs, the menu entry, the heart
# icon for the icon theme, the manual page, the AppStream metainfo, the copyright file and the
# changelog. `cmake --install` puts them under the prefix; the `package` target (CPack's DEB
# generator) writes <build>/love-show_<version>_<arch>.deb, installed under /usr.
# Included by the top CMakeLists.txt after every folder, so that the targets exist.
if(WIN32)
  return()
endif()
include(GNUInstallDirs)

# The desktop's name for the program (menu entry, icon, metainfo) and where it lives.
set(LOVE_APP_ID org.example.LoveShow)
set(LOVE_HOMEPAGE https://love-show.example.org/)
set(LOVE_CONTACT love-show@example.org)
set(LOVE_MAINTAINER "The love-show developers <${LOVE_CONTACT}>")
set(LOVE_RELEASE_DATE 2026-12-12)

set(LOVE_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(LOVE_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

# Every program a person starts; the build's tools and tests stay out.
foreach(program love-show love-show-video love-show-make)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(LOVE_DESKTOP_ENTRY ${LOVE_PACKAGING_OUT}/${LOVE_APP_ID}.desktop)
set(LOVE_METAINFO ${LOVE_PACKAGING_OUT}/${LOVE_APP_ID}.metainfo.xml)
configure_file(${LOVE_PACKAGING_SOURCE}/love-show.desktop.in ${LOVE_DESKTOP_ENTRY} @ONLY)
configure_file(${LOVE_PACKAGING_SOURCE}/metainfo.xml.in ${LOVE_METAINFO} @ONLY)
configure_file(${LOVE_PACKAGING_SOURCE}/love-show.6.in ${LOVE_PACKAGING_OUT}/love-show.6 @ONLY)
configure_file(${LOVE_PACKAGING_SOURCE}/love-show-video.1.in ${LOVE_PACKAGING_OUT}/love-show-video.1 @ONLY)
configure_file(${LOVE_PACKAGING_SOURCE}/love-show-make.1.in ${LOVE_PACKAGING_OUT}/love-show-make.1 @ONLY)
configure_file(${LOVE_PACKAGING_SOURCE}/changelog.in ${LOVE_PACKAGING_OUT}/changelog @ONLY)
configure_file(${LOVE_PACKAGING_SOURCE}/copyright ${LOVE_PACKAGING_OUT}/copyright @ONLY)
install(FILES ${LOVE_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LOVE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LOVE_PACKAGING_OUT}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and changelogs are installed compressed, without a time stamp in the gzip header.
set(plain ${LOVE_PACKAGING_OUT}/love-show.6 ${LOVE_PACKAGING_OUT}/love-show-video.1 ${LOVE_PACKAGING_OUT}/love-show-make.1
          ${LOVE_PACKAGING_OUT}/changelog)
list(TRANSFORM plain APPEND .gz OUTPUT_VARIABLE compressed)
add_custom_command(
  OUTPUT ${compressed}
  COMMAND gzip -9 -n -k -f ${plain}
  DEPENDS ${plain}
  COMMENT "Compressing the manual pages and the changelog"
  VERBATIM)
add_custom_target(love_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${LOVE_PACKAGING_OUT}/love-show.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(TARGET love-show-video)
  install(FILES ${LOVE_PACKAGING_OUT}/love-show-video.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET love-show-make)
  install(FILES ${LOVE_PACKAGING_OUT}/love-show-make.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${LOVE_PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TARGET love_icon_pngs)
  get_target_property(sizes love_icon_pngs LOVE_ICON_SIZES)
  get_target_property(folder love_icon_pngs LOVE_ICON_PNG_DIR)
  foreach(size ${sizes})
    install(FILES ${folder}/love-show-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${LOVE_APP_ID}.png)
  endforeach()
endif()

# The Windows love-show.exe, as data for love-show-make, which looks for it in ../share/love-show
# beside its own folder: so that a person on Linux can make a present for a Windows PC. It is
# cross-built when installed (the package target installs too, and cannot be given dependencies),
# or on its own with the love_windows_template target. Without the cross compiler the package is
# made without it, and its love-show-make makes Linux programs unless given --template.
option(LOVE_PACKAGE_WINDOWS_PROGRAM "Carry the Windows love-show.exe, where mingw-w64 is installed" ON)
find_program(LOVE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(LOVE_MINGW_STRIP x86_64-w64-mingw32-strip)
if(TARGET love-show-make AND LOVE_PACKAGE_WINDOWS_PROGRAM AND LOVE_MINGW_CXX AND LOVE_MINGW_STRIP)
  set(LOVE_WINDOWS_TEMPLATE ${LOVE_PACKAGING_OUT}/love-show.exe)
  set(cross_build
      ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR}/windows-template
      -DGENERATOR=${CMAKE_GENERATOR} -DTOOLCHAIN=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
      -DSTRIP=${LOVE_MINGW_STRIP} -DOUTPUT=${LOVE_WINDOWS_TEMPLATE} -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER} -P
      ${LOVE_PACKAGING_SOURCE}/windows_template.cmake)
  add_custom_target(love_windows_template COMMAND ${cross_build} USES_TERMINAL VERBATIM)
  list(JOIN cross_build "\" \"" quoted)
  install(CODE "execute_process(COMMAND \"${quoted}\" COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${LOVE_WINDOWS_TEMPLATE} DESTINATION ${CMAKE_INSTALL_DATADIR}/love-show)
  message(STATUS "The package carries love-show.exe, cross-built with ${LOVE_MINGW_CXX} when it is made")
  set(make_for "one program for Linux, or for Windows\nfrom the love-show.exe this package carries.")
elseif(TARGET love-show-make)
  if(LOVE_PACKAGE_WINDOWS_PROGRAM)
    set(why "No mingw-w64 cross compiler (x86_64-w64-mingw32-g++-posix, x86_64-w64-mingw32-strip)")
  else()
    set(why "LOVE_PACKAGE_WINDOWS_PROGRAM is OFF")
  endif()
  message(WARNING "${why}: the package is made without love-show.exe, and its love-show-make makes no "
                  "Windows program unless given one with --template.")
  set(make_for "one program for Linux, or for Windows\nfrom a love-show.exe one gives it.")
endif()

# The Debian package. Library dependencies come from dpkg-shlibdeps; the Kai face is the one the
# dedication lines are written in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME love-show)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The love-show developers")
set(CPACK_PACKAGE_CONTACT ${LOVE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "greeting show: a heart of roses drawn over the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "love-show plays a greeting show of about a minute over the whole screen. It
traces a heart out of roses, writes dedication lines in a large violet Kai
script face, fills an inner heart with roses, scatters 999 roses, wipes the
screen and writes closing lines, with music playing throughout. The desktop
stays visible and takes clicks wherever the show has drawn nothing. Every
picture, the music and all texts are inside the program.
.
love-show-make turns a card, a text file with one's own lines, questions
and music, into a show of one's own: ${make_for}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LOVE_MAINTAINER})
# Not "games": Debian keeps that section for programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LOVE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-arphic-gkai00mp)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
