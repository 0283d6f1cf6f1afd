-- A text built of 20,000 pieces (the same work as string.txt).
local s = ""
local i = 0
while i < 20000 do
  s = s .. ("ab" .. i)
  i = i + 1
end
print(#s)
