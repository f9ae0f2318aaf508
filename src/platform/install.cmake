# File-type registration: a desktop entry and a shared-mime-info type for .tax6/.tax, installed by
# the install step (the running program never writes them). Include from the top-level build.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/formia.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/formia-tax.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(CODE "execute_process(COMMAND update-mime-database \$ENV{DESTDIR}${CMAKE_INSTALL_FULL_DATADIR}/mime ERROR_QUIET)")
