// Assembly of the elastic hexahedra model (K and M, then G on the same pattern) and a Matrix
// Market round trip of K through a temporary file, at growing sizes: times and the resident
// memory that the assembled pencil takes.
//   model_assembly_bench [elements along y and z ...]    (default 5 10 15 20; nx = 20 * that)
// Each time is the best of three runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "elastic_hex.hpp"
#include "timing.hpp"
#include "matrix_market.hpp"

using nsolverb::bench::best_of_three_runs;

int main(int argc, char** argv) {
    std::vector<int> sections;
    for (int i = 1; i < argc; ++i) sections.push_back(std::atoi(argv[i]));
    if (sections.empty()) sections = {5, 10, 15, 20};
    using namespace nsolverb::models;
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("nsolverb-assembly-" + std::to_string(::getpid()) + ".mtx"))
                                 .string();

    std::printf("%-12s %9s %11s %9s %9s %9s %9s %8s\n", "mesh", "n", "entries", "K+M s", "G s",
                "write s", "read s", "MB");
    for (int s : sections) {
        if (s < 1) continue;
        ElasticBox box;
        box.length = 2.0;
        box.width = box.height = 0.1;
        box.nx = 20 * s;
        box.ny = box.nz = s;
        box.young = 210e9;
        box.density = 7850.0;
        SymmetricPencil p;
        std::vector<double> G;
        const double assembly = best_of_three_runs([&] { p = elastic_hex(box); });
        const double geometric = best_of_three_runs([&] { G = elastic_hex_geometric(box, 1.0); });
        const double write =
            best_of_three_runs([&] { write_matrix_market(file, p.n, p.ia, p.ja, p.K); });
        CsrMatrix back;
        const double read = best_of_three_runs([&] { back = read_matrix_market(file); });
        if (back.values != p.K) std::printf("  round trip differs\n");
        const std::size_t bytes = (p.ia.size() + p.ja.size()) * sizeof(int) +
                                  (p.K.size() + p.M.size() + G.size()) * sizeof(double);
        const double megabytes = static_cast<double>(bytes) / 1e6;
        char mesh[32];
        std::snprintf(mesh, sizeof mesh, "%dx%dx%d", box.nx, box.ny, box.nz);
        std::printf("%-12s %9d %11d %9.3f %9.3f %9.3f %9.3f %8.0f\n", mesh, p.n, p.stored_entries(),
                    assembly, geometric, write, read, megabytes);
    }
    std::filesystem::remove(file);
    return 0;
}
