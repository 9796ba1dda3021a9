# Resources every Windows program of the project carries.
#
# add_program_manifest(TARGET)
#   Embeds the application manifest (cmake/Program.manifest.in): Common
#   Controls 6, asInvoker, the supported-OS entries, per-monitor (v2) DPI
#   awareness and long paths.
#
# add_program_version(TARGET PRODUCT name [ICON file] DESCRIPTION text)
#   The version resource (CompanyName, ProductName, FileVersion from the
#   project's VERSION), the icon as resource 1 when given, and the manifest.
#   The host reads CompanyName and ProductName from it; Title defaults to the
#   product name.

function(project_manifest_file name out_var)
    set(PM_NAME "${name}")
    set(PM_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/Program.manifest.in" "${file}" @ONLY)
    set(${out_var} "${file}" PARENT_SCOPE)
endfunction()

function(add_program_manifest target)
    project_manifest_file(${target} manifest)
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}Manifest.rc")
    file(CONFIGURE OUTPUT "${rc}" CONTENT "1 24 \"${manifest}\"\n")
    target_sources(${target} PRIVATE "${rc}")
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${manifest}")
endfunction()

function(add_program_version target)
    cmake_parse_arguments(PV "" "PRODUCT;ICON;DESCRIPTION" "" ${ARGN})
    set(PV_COMPANY "${PROJECT_COMPANY_NAME}")
    set(PV_VERSION_COMMAS "${PROJECT_VERSION_COMMAS}")
    set(PV_ICON_LINE "")
    if(PV_ICON)
        set(PV_ICON_LINE "1 ICON \"${PV_ICON}\"")
    endif()
    project_manifest_file(${target} PV_MANIFEST)
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${PV_PRODUCT}Version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/ProgramVersion.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${PV_MANIFEST}")
endfunction()
