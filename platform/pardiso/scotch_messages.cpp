// SCOTCH's two message routines, for the library's own copy of SCOTCH: silent. SCOTCH
// reports every failure through its return value as well, and the layer turns that into
// PARDISO's error code; nothing is printed and nothing ends the process (SCOTCH's own
// libscotcherr prints to the standard error, libscotcherrexit also exits).
extern "C" {

void SCOTCH_errorPrint(const char* /*format*/, ...) {}
void SCOTCH_errorPrintW(const char* /*format*/, ...) {}
}
