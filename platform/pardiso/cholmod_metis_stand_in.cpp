// CHOLMOD's METIS interface (cholmod_metis.o, pulled in with cholmod_analyze.o) refers to two
// METIS routines. This layer always hands CHOLMOD its own order (CHOLMOD_GIVEN, one method),
// so CHOLMOD never calls them; these definitions satisfy the references inside the library
// without linking METIS, and answer METIS_ERROR should they ever be reached. They are built
// into an archive of their own that the link reads last, so that a METIS linked for some
// other purpose still provides the real routines.
extern "C" {

namespace {
constexpr int kMetisError = -4;  // METIS_ERROR
}

__attribute__((visibility("hidden"))) int METIS_NodeND(void*, void*, void*, void*, void*, void*,
                                                       void*) {
    return kMetisError;
}

__attribute__((visibility("hidden"))) int METIS_ComputeVertexSeparator(void*, void*, void*, void*,
                                                                       void*, void*, void*) {
    return kMetisError;
}
}
