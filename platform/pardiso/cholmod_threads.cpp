// CHOLMOD's OpenMP regions run on the calling thread alone.
//
// Debian's CHOLMOD opens OpenMP regions of a fixed four threads (num_threads(4)) inside its
// supernodal factorization, to copy and assemble update matrices, while the BLAS it calls runs
// OpenBLAS's own threads. The two pools then wait for each other's cores: OpenMP's threads
// spin between regions (unless the host's environment says OMP_WAIT_POLICY=PASSIVE, which the
// library may not set), and at a BLAS thread count near the number of cores the factorization
// becomes many times slower. The four threads gain little even alone (the assembly is a small
// part of the work), so every region is opened with one thread: the team is the calling
// thread, libgomp starts no thread, and the library's threads are OpenBLAS's alone, as many as
// the host's BLAS thread count.
//
// The library is linked with --wrap=GOMP_parallel (CMakeLists.txt): CHOLMOD's regions, the
// only OpenMP in the library, come here. The host's OpenMP settings are not read or changed
// (a region of one thread leaves the calling thread's ICVs as they were).
extern "C" {

void __real_GOMP_parallel(void (*fn)(void*), void* data, unsigned num_threads, unsigned flags);

__attribute__((visibility("hidden"))) void __wrap_GOMP_parallel(void (*fn)(void*), void* data,
                                                                unsigned /*num_threads*/,
                                                                unsigned flags) {
    __real_GOMP_parallel(fn, data, 1, flags);
}
}
