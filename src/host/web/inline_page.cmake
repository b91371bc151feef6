cmake_minimum_required(VERSION 3.25)
# Writes the one-file page: the template with the style sheet and the scripts
# put in its place holders, and the page's Content-Security-Policy allowing
# exactly those (by their SHA-256 hashes) and nothing else inline.
# Run as: cmake -DTEMPLATE=... -DCSS=... -DPAKO=... -DPNG_JS=... -DPAGE_JS=... -DPROGRAM_JS=... -DPROGRAM_WASM=... -DOUT=... -P inline_page.cmake

# A SHA-256 digest in hex as CSP writes it: 'sha256-' and the digest in base64.
function(csp_hash text out)
  string(SHA256 hex "${text}")
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  set(base64 "")
  # 32 bytes: ten groups of three, then two bytes padded to one more group.
  foreach(at RANGE 0 60 6)
    string(SUBSTRING "${hex}" ${at} 6 group)
    string(LENGTH "${group}" digits)
    if(digits EQUAL 4)
      set(group "${group}00")
    endif()
    math(EXPR bits "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${bits} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 char)
      string(APPEND base64 "${char}")
    endforeach()
  endforeach()
  string(REGEX REPLACE ".$" "=" base64 "${base64}")
  set(${out} "'sha256-${base64}'" PARENT_SCOPE)
endfunction()

foreach(input TEMPLATE CSS PAKO PNG_JS PAGE_JS PROGRAM_JS)
  file(READ ${${input}} ${input}_TEXT)
endforeach()
set(page "${TEMPLATE_TEXT}")
set(script_hashes "")
foreach(part CSS PAKO PNG_JS PAGE_JS PROGRAM_JS)
  # Inside a script or style element the text "</script" ("</style") would end it early.
  string(REPLACE "</script" "<\\/script" text "${${part}_TEXT}")
  string(REPLACE "</style" "<\\/style" text "${text}")
  string(REPLACE "/*@VESK_${part}@*/" "${text}" page "${page}")
  csp_hash("${text}" hash)
  if(part STREQUAL "CSS")
    set(style_hashes "${hash}")
  else()
    string(APPEND script_hashes " ${hash}")
  endif()
endforeach()
# The packed WebAssembly is data in a script element of a type no browser runs: no hash.
file(READ ${PROGRAM_WASM} wasm_text)
string(REPLACE "@VESK_PROGRAM_WASM@" "${wasm_text}" page "${page}")
string(STRIP "${script_hashes}" script_hashes)
string(REPLACE "@VESK_SCRIPT_HASHES@" "${script_hashes}" page "${page}")
string(REPLACE "@VESK_STYLE_HASHES@" "${style_hashes}" page "${page}")
file(WRITE ${OUT} "${page}")
