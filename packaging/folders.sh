here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
programs="$prefix/@XXCJ_PROGRAM_DIR@"
shipped="$prefix/@XXCJ_SHARE_DIR@"
# The office's own settings; the variable points elsewhere for a trial or a test.
office=${XXCJ_OFFICE_SETTINGS_DIR:-@XXCJ_OFFICE_SETTINGS_DIR@}
# The user's installation folder, in the XDG data folder (which counts only as an absolute path).
case ${XDG_DATA_HOME:-} in
/*) data=$XDG_DATA_HOME ;;
*) data=$HOME/.local/share ;;
esac
folder=$data/xxcj
