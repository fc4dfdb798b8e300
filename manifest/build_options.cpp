#include "install_manifest.h"

// Every Build Option is off in the product. This definition sits alone in its
// file so that a test installer can link its own `buildOptions` object ahead
// of the library: the linker then never pulls this one in.
BuildOptions buildOptions = {};
