# Where an install puts Harbell (GNUInstallDirs below CMAKE_INSTALL_PREFIX):
#   libexec/harbell/     the program folder: Harbell, hbHelper, HbUninstall, hbregsvr, the
#                        file-manager module and the first-launch marker
#   bin/harbell          a link to the program
#   share/harbell/       the files the program reads: guide, res, Fonts, resources
#   share/locale/        the catalogues, <xx>/LC_MESSAGES/<xx_XX>.mo
include(GNUInstallDirs)
set(HARBELL_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/harbell)
set(HARBELL_INSTALL_FILESDIR ${CMAKE_INSTALL_DATADIR}/harbell)
file(RELATIVE_PATH HARBELL_INSTALLED_FILES_RELATIVE /${HARBELL_INSTALL_PROGRAMDIR} /${HARBELL_INSTALL_FILESDIR})
file(RELATIVE_PATH HARBELL_INSTALLED_LOCALE_RELATIVE /${HARBELL_INSTALL_PROGRAMDIR} /${CMAKE_INSTALL_LOCALEDIR})
