// Compiled with one layer's include roots only, to show which headers that
// layer can reach.
#include VESK_PROBE_HEADER
