# Resources every Windows program of the project carries.
#
# add_program_manifest(TARGET)
#   Embeds the application manifest (cmake/Program.manifest.in): Common
#   Controls 6, asInvoker, the supported-OS entries, per-monitor (v2) DPI
#   awareness and long paths.
#
# add_program_version(TARGET NAME name [ICON file] DESCRIPTION text
#                     [DESCRIPTION_ZH text])
#   The version resource: the product's CompanyName, ProductName and
#   LegalCopyright, the program's own name (InternalName, OriginalFilename)
#   and description, FileVersion and ProductVersion from the project's
#   VERSION; a Chinese (Simplified) block beside the English one when
#   DESCRIPTION_ZH is given. Also the icon as resource 1 when given, and the
#   manifest. The host reads CompanyName from it and takes InternalName as
#   the program's Title (ProductName is the same for every program).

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
    cmake_parse_arguments(PV "" "NAME;ICON;DESCRIPTION;DESCRIPTION_ZH" "" ${ARGN})
    set(PV_COMPANY "${PROJECT_COMPANY_NAME}")
    set(PV_PRODUCT "${PROJECT_PRODUCT_NAME}")
    set(PV_COPYRIGHT "${PROJECT_COPYRIGHT}")
    set(PV_TRANSLATIONS "0x409, 1200")
    set(PV_CHINESE_BLOCK "")
    if(PV_DESCRIPTION_ZH)
        # Company, product and copyright stay as written in English: they are
        # names and a legal notice, and must read the same in every block.
        set(PV_TRANSLATIONS "0x409, 1200, 0x804, 1200")
        string(CONCAT PV_CHINESE_BLOCK
            "        BLOCK \"080404b0\"\n"
            "        BEGIN\n"
            "            VALUE \"CompanyName\", \"${PV_COMPANY}\"\n"
            "            VALUE \"FileDescription\", \"${PV_DESCRIPTION_ZH}\"\n"
            "            VALUE \"FileVersion\", \"${PROJECT_VERSION}\"\n"
            "            VALUE \"InternalName\", \"${PV_NAME}\"\n"
            "            VALUE \"LegalCopyright\", \"${PV_COPYRIGHT}\"\n"
            "            VALUE \"OriginalFilename\", \"${PV_NAME}.exe\"\n"
            "            VALUE \"ProductName\", \"${PV_PRODUCT}\"\n"
            "            VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
            "        END\n")
    endif()
    set(PV_VERSION_COMMAS "${PROJECT_VERSION_COMMAS}")
    set(PV_ICON_LINE "")
    if(PV_ICON)
        set(PV_ICON_LINE "1 ICON \"${PV_ICON}\"")
    endif()
    project_manifest_file(${target} PV_MANIFEST)
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${PV_NAME}Version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/ProgramVersion.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${PV_MANIFEST}")
endfunction()
