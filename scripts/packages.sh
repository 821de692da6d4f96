# Sourced by the scripts: installs the Debian packages the build needs,
# skipping apt entirely when everything is already there.
NODRA_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev ngspice qt6-base-dev qt6-tools-dev qt6-l10n-tools libqscintilla2-qt6-dev fonts-liberation)

nodra_install_packages() {
  local missing=()
  for p in "${NODRA_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
