# ylib_kernel_source(<target> <source>)
# Compiles one kernel source three times, into YKernels::Sse2, ::Avx2 and
# ::Avx512 (the source wraps its kernels in namespace YKernels::YKERNEL_BUILD),
# and adds the objects to <target>.
# No implicit fusing: the wider builds fuse only where their code says so.
set(YLIB_KERNEL_COMMON_FLAGS -fno-math-errno -ffp-contract=off)
# Sanitizer builds check behaviour, not speed: they keep their own -O1.
if(NOT YLIB_SANITIZE AND NOT YLIB_TSAN AND NOT YLIB_FUZZ)
    list(APPEND YLIB_KERNEL_COMMON_FLAGS -O3)
endif()
set(YLIB_KERNEL_FLAGS_Sse2 -msse2)
set(YLIB_KERNEL_FLAGS_Avx2 -mavx2 -mfma)
set(YLIB_KERNEL_FLAGS_Avx512 -mavx512f -mavx512bw -mavx512dq -mavx512vl -mfma)

function(ylib_kernel_source target source)
    get_filename_component(stem ${source} NAME_WE)
    foreach(build IN ITEMS Sse2 Avx2 Avx512)
        set(objects ${target}_${stem}_${build})
        add_library(${objects} OBJECT ${source})
        target_include_directories(${objects} PRIVATE ${PROJECT_SOURCE_DIR})
        target_compile_definitions(${objects} PRIVATE YKERNEL_BUILD=${build} YKERNEL_BUILD_${build}=1)
        target_compile_options(${objects} PRIVATE ${YLIB_KERNEL_FLAGS_${build}} ${YLIB_KERNEL_COMMON_FLAGS})
        set_target_properties(${objects} PROPERTIES UNITY_BUILD OFF)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
    endforeach()
endfunction()
