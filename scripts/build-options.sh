# Sourced by test.sh and run.sh: the options of the normal build in build/. Both
# configure it with these, so neither undoes the other's configuration and makes the
# other rebuild what it built.
# shellcheck disable=SC2034  # used by the scripts that source this
normal_options=(-DMIVORA_WERROR=ON)
