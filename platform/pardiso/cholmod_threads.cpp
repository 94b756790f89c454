// CHOLMOD's OpenMP regions run on the calling thread alone, without an OpenMP runtime.
//
// Debian's CHOLMOD opens OpenMP regions of a fixed four threads (num_threads(4)) inside its
// supernodal factorization, to copy and assemble update matrices, while the BLAS it calls runs
// OpenBLAS's own threads. The two pools then wait for each other's cores: OpenMP's threads
// spin between regions (unless the host's environment says OMP_WAIT_POLICY=PASSIVE, which the
// library may not set), and at a BLAS thread count near the number of cores the factorization
// becomes many times slower. The four threads gain little even alone (the assembly is a small
// part of the work), so every region is a team of one: the calling thread. The library's
// threads are then OpenBLAS's alone, as many as the host's BLAS thread count.
//
// These three are all that CHOLMOD's archive asks of an OpenMP runtime, and the library's
// copy of CHOLMOD binds to them when the library is linked (they are hidden, like the rest of
// its symbols): no OpenMP runtime is loaded with the library, so the host's OpenMP settings
// and threads are not touched, and nothing of libgomp's stays behind when the library is
// unloaded.
extern "C" {

// A parallel region: its body once, on the calling thread (thread 0 of a team of one).
__attribute__((visibility("hidden"))) void GOMP_parallel(void (*fn)(void*), void* data,
                                                         unsigned /*num_threads*/,
                                                         unsigned /*flags*/) {
    fn(data);
}

__attribute__((visibility("hidden"))) int omp_get_num_threads() { return 1; }
__attribute__((visibility("hidden"))) int omp_get_thread_num() { return 0; }
}
