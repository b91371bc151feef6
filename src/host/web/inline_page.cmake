# Writes the one-file page: the template with the scripts put in its place
# holders. Run as: cmake -DTEMPLATE=... -DPAKO=... -DPAGE_JS=... -DPROGRAM_JS=... -DOUT=... -P inline_page.cmake
foreach(input TEMPLATE PAKO PAGE_JS PROGRAM_JS)
  file(READ ${${input}} ${input}_TEXT)
endforeach()
set(page "${TEMPLATE_TEXT}")
foreach(part PAKO PAGE_JS PROGRAM_JS)
  # Inside a script element the text "</script" would end it early.
  string(REPLACE "</script" "<\\/script" text "${${part}_TEXT}")
  string(REPLACE "/*@VESK_${part}@*/" "${text}" page "${page}")
endforeach()
file(WRITE ${OUT} "${page}")
