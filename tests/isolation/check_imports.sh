#!/usr/bin/env bash
# libNSolverB.so imports nothing from a numerical library: every library it depends on is in
# the allow-list, every symbol it leaves undefined is provided by one of those, and a symbol
# that looks like a numerical routine only through a pattern of the allow-list that names it.
#   check_imports.sh path/to/libNSolverB.so path/to/allowed_imports.txt
# Numerical-looking: a Fortran name (a letter first, "_" last: dgemm_, dsaupd_, xerbla_), or a
# name of the C interfaces of BLAS, LAPACK, OpenBLAS, MUMPS, METIS, SCOTCH, SuiteSparse, MPI.
set -euo pipefail
lib=$1
allow=$2

prefixes='metis_|scotch_|esmumps|cholmod_|suitesparse_|c?c?amd_|c?colamd|c?symamd|cblas_|lapacke_'
prefixes+='|openblas|gotoblas|goto_|[sdcz]?mumps|mpi_|arpack'
numerical() {
    [[ $1 =~ ^[A-Za-z][A-Za-z0-9_]*_$ ]] && return 0
    [[ ${1,,} =~ ^($prefixes) ]]
}

declare -A patterns allowed
while read -r soname rest; do
    [[ -z $soname || $soname == \#* ]] && continue
    allowed[$soname]=1
    patterns[$soname]=$rest
done <"$allow"

status=0
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
declare -A path_of
while read -r soname arrow path _; do
    if [[ $arrow == "=>" && $path == /* ]]; then
        path_of[$soname]=$path
    elif [[ $soname == /* ]]; then  # the dynamic loader: its path only
        path_of[${soname##*/}]=$soname
    fi
done < <(ldd "$lib")

# symbol -> the first needed library that defines it
declare -A provider
for soname in $needed; do
    if [[ -z ${allowed[$soname]:-} ]]; then
        echo "depends on $soname, which is not in the allow-list"
        status=1
    fi
    path=${path_of[$soname]:-}
    [[ -z $path ]] && { echo "cannot find $soname"; status=1; continue; }
    while read -r sym; do
        [[ -z ${provider[$sym]:-} ]] && provider[$sym]=$soname
    done < <(nm -D --defined-only "$path" | awk '{print $3}' | sed 's/@.*//')
done

declare -A counts
while read -r type sym; do
    sym=${sym%%@*}
    from=${provider[$sym]:-}
    if [[ -z $from ]]; then
        [[ $type == w || $type == v ]] && continue  # weak, may stay unresolved
        echo "imports $sym, which no library it depends on provides"
        status=1
        continue
    fi
    counts[$from]=$((${counts[$from]:-0} + 1))
    list=${patterns[$from]:-}
    if [[ -z $list ]]; then
        numerical "$sym" && { echo "imports $sym from $from, which looks numerical"; status=1; }
        continue
    fi
    matched=0
    for pattern in $list; do
        # shellcheck disable=SC2053
        [[ $sym == $pattern ]] && matched=1
    done
    if ((!matched)); then
        echo "imports $sym from $from, which its patterns ($list) do not allow"
        status=1
    fi
done < <(nm -D --undefined-only "$lib" | awk '{print $1, $2}')

summary=""
for soname in $needed; do summary+=" $soname (${counts[$soname]:-0})"; done
echo "imports by library:$summary"
[[ $status -eq 0 ]] && echo "imports: system runtimes and the allow-list only"
exit $status
