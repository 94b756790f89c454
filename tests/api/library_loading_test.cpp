/*
 * Opens the built library at run time the way a host would, checks that the listed entry points
 * resolve, then repeats load, call and unload to show that a new handle still gives a working
 * product.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::array kEntryPoints{
    "matrixmatrix",    "SolveGeneralLinear",      "NIVUpardiso",          "NIVUpardisoUnsym",
    "SolveARPACKReal", "SolveARPACKRealBuckling", "SolveARPACKRealDense", "SolveARPACKComplex",
    "SolveLAPACKReal", "NIVUeigencomplex"};

// A host loads the library by name and looks the entry points up by their plain names.
TEST(LibraryLoading, EveryEntryPointResolvesByPlainName) {
    // RTLD_NOW binds undefined symbols during the load, so a missing dependency fails here and not
    // at a later call.
    void* lib = dlopen(NSOLVERB_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : kEntryPoints) EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // internal names stay hidden
    EXPECT_EQ(dlsym(lib, "_ZN8nsolverb7DllMainEPvmS0_"), nullptr);
    EXPECT_EQ(dlclose(lib), 0);
}

TEST(LibraryLoading, LoadsAndUnloadsRepeatedly) {
    for (int i = 0; i < 3; ++i) {
        void* lib = dlopen(NSOLVERB_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        using Product = void (*)(const int*, const int*, const int*, const int*, const int*,
                                 const double*, const double*, const double*, double*);
        auto product = reinterpret_cast<Product>(dlsym(lib, "matrixmatrix"));
        ASSERT_NE(product, nullptr);
        const int t = 0, one = 1;
        // With order 1 the product is added to c: 1 + 2 * 3 * 4 = 25. Overwriting c would give 24.
        const double alpha = 2.0, a = 3.0, b = 4.0;
        double c = 1.0;
        product(&t, &t, &one, &one, &one, &alpha, &a, &b, &c);
        EXPECT_DOUBLE_EQ(c, 25.0);
        EXPECT_EQ(dlclose(lib), 0);
    }
}

}  // namespace
