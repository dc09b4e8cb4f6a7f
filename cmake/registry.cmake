# The tests' own npm registry (tests/registry), for the host tests'
# registry dependency and the release's rehearsal: verdaccio, its tree
# pinned by its lock file, on the Linux Node.js 22, which publishes the
# fixtures with npm 10. PLAINSH_REGISTRY_WRAPPER starts a command beside it
# (with_registry.js: the wrapper, then its folder, the tarballs to publish,
# `--` and the command); PLAINSH_REGISTRY_TARBALLS are the host tests'
# fixtures that it serves, PLAINSH_REGISTRY_NODE and PLAINSH_REGISTRY_NPM
# the Node.js and npm that it runs on.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/env/fetch-npm-tree.sh --cached
          ${PLAINSH_HOSTS_CACHE} verdaccio ${PROJECT_SOURCE_DIR}/tests/registry
  OUTPUT_VARIABLE verdaccio OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The tests need the registry server of tests/registry "
                      "in ${PLAINSH_HOSTS_CACHE}: run make hosts.")
endif()
plainsh_fetch_host(PLAINSH_REGISTRY_NODE ${host_linux_node22})
plainsh_fetch_host(PLAINSH_REGISTRY_NPM ${host_npm10})
set(PLAINSH_REGISTRY_WRAPPER ${PLAINSH_REGISTRY_NODE}
    ${PROJECT_SOURCE_DIR}/tests/registry/with_registry.js ${verdaccio}
    ${PLAINSH_REGISTRY_NPM})
set(PLAINSH_REGISTRY_TARBALLS ${PLAINSH_HOST_FIXTURES}/with-install-script-1.0.0.tgz
    ${PLAINSH_HOST_FIXTURES}/with-bin-1.0.0.tgz)
