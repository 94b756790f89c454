/* A C host of the installed library: one dense product and one dense solve. */
#include <math.h>
#include <stdio.h>

#include <nsolverb.h>

/* A mismatch ends with exit status 1, so the caller can judge the run without reading the output. */
int main(void) {
    const int transA = 0, transB = 0, two = 2;
    const double alpha = 1.0;
    const double A[4] = {1, 2, 3, 4}, B[4] = {1, 0, 0, 1};
    double C[4] = {10, 10, 10, 10};
    matrixmatrix(&transA, &transB, &two, &two, &two, &alpha, A, B, C);
    /* B is the identity, so C becomes 10 plus A; small integers make the exact comparison valid. */
    if (C[0] != 11 || C[1] != 12 || C[2] != 13 || C[3] != 14) {
        fprintf(stderr, "matrixmatrix: wrong product\n");
        return 1;
    }

    /* Read by rows, M is [[1, 2], [3, 4]], and x = [-4, 4.5]. */
    double M[4] = {1, 2, 3, 4}, b[2] = {5, 6}, x[2] = {0, 0};
    int info = 99;
    SolveGeneralLinear(&two, M, b, x, &info);
    if (info != 0 || fabs(x[0] + 4.0) > 1e-12 || fabs(x[1] - 4.5) > 1e-12) {
        fprintf(stderr, "SolveGeneralLinear: info %d, x = [%g, %g]\n", info, x[0], x[1]);
        return 1;
    }
    return 0;
}
