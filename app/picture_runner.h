// The runner that draws pictures. nastro-run itself links no drawing or layout library, so
// that every run starts in a fraction of the time; "--diagram" and "--storia" hand the whole
// command line to nastro-run-pictures, the same runner with Graphviz and cairo linked in.
#pragma once

namespace nastro {

// Replaces this process with nastro-run-pictures on the same arguments, found beside this
// program (a build folder) or in its installed place. Returns only when it cannot: the
// exit status after printing why.
int RunPictureRunner(char** argv);

}  // namespace nastro
