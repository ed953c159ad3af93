inherited OrvDesignerForm: TOrvDesignerForm
end
