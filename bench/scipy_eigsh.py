"""SciPy's shift-invert Lanczos on a pencil written by arpack_real_bench.

    /usr/bin/python3 scipy_eigsh.py FOLDER NEV NCV SIGMA [--no-splu] [--buckling]

FOLDER holds the pencil as raw little-endian files: n.i32 (the order), ia.i32 (n + 1 row
starts), ja.i32 (column indices), K.f64 and M.f64 (values), the upper triangles in one-based
CSR with M on K's pattern. Prints three lines: the seconds of eigsh alone, the seconds of
one SuperLU factorization of K - sigma M as eigsh makes it (a separate run, for the split),
and the eigenvalues, ascending. With --no-splu the second line is -1 (the separate
factorization is skipped; on large pencils it takes as long as eigsh itself). With
--buckling, M.f64 holds G and eigsh runs in buckling mode (K x = lambda G x, K positive
definite).
"""
import sys
import time

import numpy as np
import scipy.sparse as sp
from scipy.sparse.linalg import eigsh, splu


def full_symmetric(n, ia, ja, values):
    upper = sp.csr_matrix((values, ja - 1, ia - 1), shape=(n, n))
    return (upper + sp.triu(upper, k=1).T).tocsr()


def main():
    folder, nev, ncv, sigma = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    read = lambda name, dtype: np.fromfile(f"{folder}/{name}", dtype=dtype)
    n = int(read("n.i32", "<i4")[0])
    ia, ja = read("ia.i32", "<i4"), read("ja.i32", "<i4")
    K = full_symmetric(n, ia, ja, read("K.f64", "<f8"))
    M = full_symmetric(n, ia, ja, read("M.f64", "<f8"))

    t0 = time.perf_counter()
    mode = "buckling" if "--buckling" in sys.argv[5:] else "normal"
    w = eigsh(K, k=nev, M=M, sigma=sigma, ncv=ncv, mode=mode, return_eigenvectors=True)[0]
    t_eigsh = time.perf_counter() - t0

    t_splu = -1.0
    if "--no-splu" not in sys.argv[5:]:
        # eigsh factorizes (K - sigma M) in CSC form with SuperLU's defaults
        A = (K - sigma * M).tocsc()
        t0 = time.perf_counter()
        splu(A)
        t_splu = time.perf_counter() - t0

    print(f"{t_eigsh:.6f}")
    print(f"{t_splu:.6f}")
    print(" ".join(f"{v:.17g}" for v in np.sort(w)))


if __name__ == "__main__":
    main()
