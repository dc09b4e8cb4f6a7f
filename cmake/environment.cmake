# The project's own environment for the programs that the configure step
# starts (node, npm, Python): the caller's Node.js options, npm settings and
# locale are none of theirs. NODE_OPTIONS can stop node before it starts,
# an npm_config_* setting can change what npm does, and a locale can change
# what a program prints and how text is read. The Makefile does the same
# for everything that make starts, the tests among them.
unset(ENV{NODE_OPTIONS})
execute_process(COMMAND ${CMAKE_COMMAND} -E environment OUTPUT_VARIABLE plainsh_environment)
string(REGEX MATCHALL "(^|\n)(npm_config_|NPM_CONFIG_)[A-Za-z0-9_-]*=" plainsh_npm_settings
       "${plainsh_environment}")
foreach(setting IN LISTS plainsh_npm_settings)
  string(REGEX REPLACE "^\n|=$" "" setting "${setting}")
  unset(ENV{${setting}})
endforeach()
set(ENV{LANG} C.UTF-8)
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})
