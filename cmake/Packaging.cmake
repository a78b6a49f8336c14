# What `cmake --install` puts where, and the packages CPack makes of it.
#
# Windows (the win32 preset): one zip for simulator pilots, laid out as the simulator's
# folder wants it (Gauges/, Sound/, the panel.cfg fragment, INSTALL.txt), and one with
# the host's program. Linux: bin/ for the programs, lib/<package>/ for the platform
# library and lib/<package>/gauges/ for the modules, share/<package>/ for the panels,
# scenarios, the tone and the live panel's page; a .tar.gz and a .deb.

get_property(deliverables GLOBAL PROPERTY GAUGE_DELIVERABLES)
set(tone ${CMAKE_BINARY_DIR}/Sound/RA_BEEP.WAV)

set(CPACK_PACKAGE_NAME ${GAUGE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "The gauge team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GAUGE_PRODUCT_NAME}: six instrument-panel gauge modules and their panel host")
set(CPACK_PACKAGE_CONTACT "The gauge team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  install(TARGETS ${deliverables} RUNTIME DESTINATION Gauges COMPONENT simulator)
  install(FILES ${tone} DESTINATION Sound COMPONENT simulator)

  # The panel.cfg fragment and the install note, with Windows line ends.
  set(panel_fragment ${CMAKE_BINARY_DIR}/package/panel.cfg)
  set(install_note ${CMAKE_BINARY_DIR}/package/INSTALL.txt)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/INSTALL.txt.in ${install_note} @ONLY NEWLINE_STYLE CRLF)
  set(default_panel ${CMAKE_SOURCE_DIR}/host/panels/twin_turboprop.cfg)
  add_custom_command(OUTPUT ${panel_fragment}
    COMMAND ${CMAKE_COMMAND} -DPANEL=${default_panel} -DOUT=${panel_fragment} "-DPRODUCT=${GAUGE_PRODUCT_NAME}"
            -P ${CMAKE_SOURCE_DIR}/packaging/windows/panel_fragment.cmake
    DEPENDS ${default_panel} ${CMAKE_SOURCE_DIR}/packaging/windows/panel_fragment.cmake
    COMMENT "Writing the panel.cfg fragment")
  add_custom_target(panel_fragment ALL DEPENDS ${panel_fragment})
  install(FILES ${panel_fragment} ${install_note} DESTINATION . COMPONENT simulator)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_COMPONENTS_ALL simulator)
  set(CPACK_PACKAGE_FILE_NAME ${GAUGE_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
  if(TARGET gaugehost)
    install(TARGETS gaugehost RUNTIME DESTINATION . COMPONENT host)
    list(APPEND CPACK_COMPONENTS_ALL host)
  endif()
else()
  set(library_dir ${GAUGE_INSTALL_LIBRARY_DIR})
  set(data_dir ${GAUGE_INSTALL_DATA_DIR})
  install(TARGETS ${deliverables} LIBRARY DESTINATION ${library_dir}/gauges)
  install(TARGETS gaugeplatform LIBRARY DESTINATION ${library_dir})
  # Modules find the platform library one folder up, programs in lib/<package>.
  set_target_properties(${deliverables} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
  set(programs gaugehost)
  foreach(program IN ITEMS paneljob livepanel)
    if(TARGET ${program})
      list(APPEND programs ${program})
    endif()
  endforeach()
  set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${library_dir}")
  install(TARGETS ${programs} RUNTIME DESTINATION bin)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/fly_main_job.sh DESTINATION bin RENAME twin-turboprop-main-job)

  install(FILES ${tone} DESTINATION ${data_dir}/Sound)
  install(FILES ${CMAKE_SOURCE_DIR}/host/panels/twin_turboprop.cfg DESTINATION ${data_dir}/panels)
  install(FILES ${CMAKE_SOURCE_DIR}/host/scenarios/default_flight.txt DESTINATION ${data_dir}/scenarios)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/host/live/page DESTINATION ${data_dir}/live)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/host/flightgear DESTINATION ${data_dir})
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/${GAUGE_PACKAGE_NAME})

  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME ${GAUGE_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/gauges)
  # The renderer draws readouts in DejaVu faces, found through fontconfig.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()

include(CPack)
